// Writes the sphere mesh as the C++ source that defines the tables of data/MeshData.h.
#pragma once

#include <ostream>
#include <string>

#include "sphere_mesh_builder.h"

// The value rounded to six decimals, without trailing zeros, as a float literal ("-0.57735f").
std::string FloatLiteral(double value);

void WriteMeshSource(std::ostream& out, const SphereMesh& mesh);
