#pragma once
// What a vector tier's unit includes before it sets its target: the
// intrinsics, the standard headers and the tables that the generic kernels
// use, so that none of their inline functions is compiled for the target.
#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "simd/kernels.hpp"
#include "simd/squeeze.hpp"
#include "simd/widen.hpp"
#include "tables/decode_tables.hpp"
#include "tables/lanes.hpp"
#include "tables/recode_rows.hpp"
