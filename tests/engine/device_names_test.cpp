#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/devices.h"
#include "platform/memory/global_memory.h"

namespace {

TEST(DeviceEntries, NamesAreReadWithinTheirRecord) {
  const int records = 3;
  const std::uint16_t selector = globalAlloc(records * IN_NAME_RECORD, true);
  ASSERT_NE(selector, 0);
  const FarPtr table = globalLock(selector);
  std::uint8_t* bytes = farToHost(table);
  std::memcpy(bytes + DEVICE_NAME_AT, "No device", 10);
  // Entry 1: 31 characters and the 0. Entry 2: 32 characters without a 0, then the next bytes
  // (here beyond the table's last record) must not be read.
  const std::string full(31, 'a');
  std::memcpy(bytes + IN_NAME_RECORD + DEVICE_NAME_AT, full.c_str(), 32);
  std::memset(bytes + 2 * IN_NAME_RECORD + DEVICE_NAME_AT, 'b', DEVICE_NAME_SIZE);

  EXPECT_EQ(deviceEntryName(table, records, IN_NAME_RECORD, 0), "No device");
  EXPECT_EQ(deviceEntryName(table, records, IN_NAME_RECORD, 1), full);
  EXPECT_EQ(deviceEntryName(table, records, IN_NAME_RECORD, 2), std::string(32, 'b'));
  EXPECT_EQ(deviceEntryName(table, records, IN_NAME_RECORD, 3), "");
  EXPECT_EQ(deviceEntryName(table, records, IN_NAME_RECORD, -1), "");
  EXPECT_EQ(deviceEntryName(0, records, IN_NAME_RECORD, 0), "");
  globalFree(selector);
}

}  // namespace
