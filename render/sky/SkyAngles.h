#pragma once
// One degree in radians, to the digits the sky's stored angles were designed with.
inline constexpr double kSkyDegree = 0.0174532925199433;
