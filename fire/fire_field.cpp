#include "fire/fire_field.h"

#include <cstring>

namespace bbsad {
namespace {

constexpr std::uint16_t seed_heat_bound = 20;
constexpr std::uint16_t spark_column_bound = 640;
constexpr std::uint16_t discarded_bound = 65'535;

// A spark's bytes, relative to its column in the spark row. Those at +48 and
// +49 (and, from column 591 on, the others too) land in the seed row.
struct SparkByte {
  std::uint8_t offset;
  std::uint8_t heat;
};
constexpr SparkByte spark_shape[] = {
    {0, 170}, {1, 0}, {2, 170}, {3, 0}, {4, 220}, {5, 0}, {6, 220}, {7, 0}, {48, 130}, {49, 0},
};

}  // namespace

void FireField::advance(RandomGenerator& random, SmoothingPath path) {
  seed(random);
  stamp_sparks(random);
  rise();
  smooth_field(field(), path);
}

void FireField::seed(RandomGenerator& random) {
  std::uint8_t* row = field() + seed_row_offset;
  for (std::size_t column = 0; column < row_length; ++column) {
    row[column] = static_cast<std::uint8_t>(random.next(seed_heat_bound));
  }
}

void FireField::stamp_sparks(RandomGenerator& random) {
  for (int spark = 0; spark < sparks_per_frame; ++spark) {
    std::uint8_t* base = field() + spark_row_offset + random.next(spark_column_bound);
    random.next(discarded_bound);
    for (const SparkByte& byte : spark_shape) {
      base[byte.offset] = byte.heat;
    }
  }
}

void FireField::rise() {
  // Rows 1..71 become rows 0..70; row 71 keeps its sparks as well.
  std::memmove(field(), field() + row_length, spark_row_offset);
}

}  // namespace bbsad
