// Comparisons for the module's 32-bit results: exact where the value is exactly representable
// and reached without rounding, within gtest's 4-ULP float tolerance otherwise.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <ostream>
#include <string>

#include "device/d3d8types.h"

using MatrixRows = std::array<std::array<float, 4>, 4>;

inline D3DMATRIX MatrixFromRows(const MatrixRows& rows) {
  D3DMATRIX out;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      out.m[i][j] = rows[i][j];
    }
  }
  return out;
}

inline std::string ElementName(int i, int j) {
  const char name[] = {'_', static_cast<char>('1' + i), static_cast<char>('1' + j), '\0'};
  return name;
}

inline void ExpectMatrixExact(const D3DMATRIX& actual, const MatrixRows& expected) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      EXPECT_EQ(actual.m[i][j], expected[i][j]) << ElementName(i, j);
    }
  }
}

inline void ExpectMatrixFloatEq(const D3DMATRIX& actual, const MatrixRows& expected) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      EXPECT_FLOAT_EQ(actual.m[i][j], expected[i][j]) << ElementName(i, j);
    }
  }
}

inline void ExpectVectorExact(const D3DVECTOR& actual, const D3DVECTOR& expected) {
  EXPECT_EQ(actual.x, expected.x);
  EXPECT_EQ(actual.y, expected.y);
  EXPECT_EQ(actual.z, expected.z);
}

inline void ExpectVectorFloatEq(const D3DVECTOR& actual, const D3DVECTOR& expected) {
  EXPECT_FLOAT_EQ(actual.x, expected.x);
  EXPECT_FLOAT_EQ(actual.y, expected.y);
  EXPECT_FLOAT_EQ(actual.z, expected.z);
}

// A value no builder produces, so an untouched output is recognisable.
constexpr float kSentinel = 42.5f;

inline D3DMATRIX SentinelMatrix() {
  D3DMATRIX out;
  for (auto& row : out.m) {
    for (float& element : row) {
      element = kSentinel;
    }
  }
  return out;
}

inline void ExpectSentinelMatrix(const D3DMATRIX& actual) {
  ExpectMatrixExact(actual, MatrixRows{{{kSentinel, kSentinel, kSentinel, kSentinel},
                                        {kSentinel, kSentinel, kSentinel, kSentinel},
                                        {kSentinel, kSentinel, kSentinel, kSentinel},
                                        {kSentinel, kSentinel, kSentinel, kSentinel}}});
}

// Fills a record's bytes with a pattern, so fields a filler forgets to clear show up.
template <typename Record>
void ScribbleOver(Record& record) {
  std::memset(&record, 0x42, sizeof record);
}

// Names parameterised cases after their `name` field.
struct CaseName {
  template <typename Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& testCase) const {
    return testCase.param.name;
  }
};

inline std::ostream& operator<<(std::ostream& os, const D3DVECTOR& v) {
  return os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
