// Placeholder until the module lands.
#include "device/d3d8types.h"
