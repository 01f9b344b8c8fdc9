// Names of the frame benchmarks, shared by their registration and the summary.
#pragma once

namespace perf::names {

inline constexpr const char* kFrame = "frame";
inline constexpr const char* kFrameOneThread = "frame/1_thread";
inline constexpr const char* kFloor = "floor";
inline constexpr const char* kRoom = "stage/room";
inline constexpr const char* kCone = "stage/cone";
inline constexpr const char* kSphere = "stage/sphere";
inline constexpr const char* kTransformCulled = "stage/transform_all_culled";
inline constexpr const char* kUnlit = "stage/frame_unlit";

}  // namespace perf::names
