/*
 * Checks that a Buffer keeps short contents in a slot of a BufferPool and longer ones on the heap,
 * and that the pool finds, hands out and takes back its slots in a fixed order. The tests see this
 * from outside, through blocks(), slotsInUse() and the addresses that data() gives: an address
 * seen before means a slot used again. Each pool is declared before its buffers, so that it
 * outlives them, since a buffer gives its slot back when it is destroyed.
 */
#include "base/buffer.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>

#include "base/error_record.h"

namespace nexapi {
namespace {

TEST(Buffer, MovesFromItsSlotToTheHeapWithItsContents) {
  BufferPool pool;
  Buffer buffer(pool);
  EXPECT_EQ(pool.blocks(), 0u);
  buffer.AppendCopies(128, AsBytes("ab"));
  EXPECT_EQ(pool.slotsInUse(), 1u);

  // The 128 copies are 256 bytes, which the slot still holds. One byte more, put in at offset 1,
  // drives the contents to the heap and frees the slot.
  buffer.Insert(1, AsBytes("-"));
  EXPECT_EQ(pool.slotsInUse(), 0u);
  // Of the 257 bytes the first 4, a-ba, and the last 2, ab, are left.
  buffer.Erase(4, 251);
  EXPECT_EQ(AsText(buffer), "a-baab");
  // The source is a part of the buffer's own bytes, so Assign has to cope with a source that
  // overlaps its target.
  buffer.Assign(buffer.view().subspan(1, 3));
  buffer.Resize(4);
  EXPECT_EQ(AsText(buffer), std::string_view("-ba\0", 4));
}

TEST(BufferPool, AddsBlocksAndReusesTheirSlots) {
  BufferPool pool;
  std::vector<Buffer> buffers;
  // 33 buffers are one more than a block has slots, hence 2 blocks; the second round may not add
  // to them.
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 33; ++i) buffers.emplace_back(pool, AsBytes(std::to_string(i)));
    EXPECT_EQ(pool.blocks(), 2u);
    EXPECT_EQ(pool.slotsInUse(), 33u);
    for (int i = 0; i < 33; ++i) EXPECT_EQ(AsText(buffers[i]), std::to_string(i));

    // The move frees the slot that buffers[0] held, and the first Release one more: 33 - 2 = 31.
    // The second Release finds nothing to free and must not count.
    buffers[0] = std::move(buffers[1]);
    buffers[2].Release();
    buffers[2].Release();
    EXPECT_EQ(pool.slotsInUse(), 31u);
    buffers.clear();
    EXPECT_EQ(pool.slotsInUse(), 0u);
  }
}

TEST(BufferPool, HandsOutTheLowestFreeSlotOfTheFirstBlockWithRoom) {
  BufferPool pool;
  std::vector<Buffer> buffers;
  std::vector<const uint8_t*> slots;
  for (int i = 0; i < 34; ++i) slots.push_back(buffers.emplace_back(pool, AsBytes("x")).data());
  ASSERT_EQ(pool.blocks(), 2u);
  for (int i = 1; i < 32; ++i) EXPECT_EQ(slots[i], slots[0] + i * BufferPool::kSlotSize) << i;
  EXPECT_EQ(slots[33], slots[32] + BufferPool::kSlotSize);

  const auto take = [&] { return Buffer(pool, AsBytes("y")); };
  for (const auto& order : {std::pair(5, 3), std::pair(3, 5)}) {
    buffers[order.first].Release();
    buffers[order.second].Release();
    buffers[33].Release();
    Buffer first = take();
    Buffer second = take();
    Buffer third = take();
    EXPECT_EQ(first.data(), slots[3]);
    EXPECT_EQ(second.data(), slots[5]);
    EXPECT_EQ(third.data(), slots[33]);
    EXPECT_EQ(pool.slotsInUse(), 34u);
    // Moving the three back fills the pool again with each slot at its old index, from which the
    // next order of release starts.
    buffers[3] = std::move(first);
    buffers[5] = std::move(second);
    buffers[33] = std::move(third);
  }
}

TEST(BufferPool, FindsEveryBlockThatGainsRoomAndHandsOutNoFullOne) {
  // More full blocks than one word of the pool's list of blocks with room holds.
  constexpr size_t kFull = 130;
  constexpr size_t kSlots = BufferPool::kSlotsPerBlock;
  BufferPool pool;
  std::vector<Buffer> buffers;
  for (size_t i = 0; i < kFull * kSlots; ++i) buffers.emplace_back(pool, AsBytes("x"));
  ASSERT_EQ(pool.blocks(), kFull);
  std::vector<const uint8_t*> slots;
  for (const Buffer& buffer : buffers) slots.push_back(buffer.data());
  const uint8_t* beyond = nullptr;  // the first slot of the block added when all the others are full

  // The slots freed, as (block, slot), in the order in which they are freed.
  const std::vector<std::vector<std::pair<size_t, size_t>>> cases = {
      {{0, 5}},
      {{129, 0}, {64, 31}, {63, 0}, {3, 7}, {3, 2}},
      {{64, 0}, {64, 1}, {127, 31}, {128, 0}},
      {{0, 5}, {0, 0}},
  };
  // Blocks 63 and 64, and 127 and 128, lie on either side of a multiple of 64, where a list kept
  // in 64-bit words would pass to its next word.
  for (const auto& freed : cases) {
    for (const auto& [block, slot] : freed) buffers[block * kSlots + slot].Release();
    // Taken again lowest first, then the slot past the full blocks.
    auto ordered = freed;
    std::ranges::sort(ordered);
    for (const auto& [block, slot] : ordered) {
      Buffer& taken = buffers[block * kSlots + slot];
      taken = Buffer(pool, AsBytes("y"));
      EXPECT_EQ(taken.data(), slots[block * kSlots + slot]) << block << " " << slot;
    }
    Buffer next(pool, AsBytes("z"));
    // `next` gives its slot back at the end of each round while its block stays, so later rounds
    // must meet the same address and the same count of blocks.
    if (!beyond) beyond = next.data();
    EXPECT_EQ(next.data(), beyond);
    EXPECT_EQ(pool.blocks(), kFull + 1);
    EXPECT_EQ(pool.slotsInUse(), kFull * kSlots + 1);
  }
}

TEST(BufferPool, FindsTheBlockOfEverySlotWhereverTheHeapPutIt) {
  BufferPool pool;
  std::vector<Buffer> buffers;
  for (int i = 0; i < 320; ++i) buffers.emplace_back(pool, AsBytes("x"));
  for (int i = 0; i < 320; ++i)
    buffers.emplace_back(pool, AsBytes(std::string(300, 'h')));  // heap blocks in between
  std::vector<const uint8_t*> slots;
  for (int i = 0; i < 320; ++i) slots.push_back(buffers[i].data());
  ASSERT_EQ(pool.blocks(), 10u);

  // Every seventh, then the rest, each found in its own block.
  for (int i = 0; i < 320; i += 7) buffers[i].Release();
  // 0, 7 and so on up to 315 are 46 slots. The next loop releases these buffers once more, to no
  // effect.
  EXPECT_EQ(pool.slotsInUse(), 320u - 46);
  for (int i = 0; i < 320; ++i) buffers[i].Release();
  EXPECT_EQ(pool.slotsInUse(), 0u);

  // Block by block the same slots come back, in the order in which they were first handed out.
  for (int i = 0; i < 320; ++i) EXPECT_EQ(Buffer(pool, AsBytes("y")).data(), slots[0]) << i;
  std::vector<Buffer> again;
  // These buffers are kept, so each step must take the next slot; above, each temporary gave the
  // first slot back before the next one asked.
  for (int i = 0; i < 320; ++i) EXPECT_EQ(again.emplace_back(pool, AsBytes("y")).data(), slots[i]) << i;
  EXPECT_EQ(pool.blocks(), 10u);
}

#if defined(__SANITIZE_ADDRESS__) || (defined(__has_feature) && __has_feature(address_sanitizer))
TEST(BufferPool, PoisonsFreeSlots) {
  BufferPool pool;
  Buffer kept(pool, AsBytes("kept"));
  const uint8_t* slot = nullptr;
  {
    Buffer held(pool, AsBytes("held"));
    slot = held.data();
    EXPECT_FALSE(__asan_region_is_poisoned(const_cast<uint8_t*>(slot), BufferPool::kSlotSize));
  }
  EXPECT_TRUE(__asan_address_is_poisoned(slot));
  EXPECT_TRUE(__asan_address_is_poisoned(slot + BufferPool::kSlotSize - 1));
  // `kept` has the first slot of the block, so this is the last one, which was never handed out
  // and is poisoned too.
  EXPECT_TRUE(__asan_address_is_poisoned(kept.data() + 31 * BufferPool::kSlotSize));
  EXPECT_FALSE(__asan_address_is_poisoned(kept.data() + BufferPool::kSlotSize - 1));
}
#endif

TEST(Buffer, RefusesALengthBeyond32Bits) {
  ErrorRecord error;
  try {
    // One byte and UINT32_MAX more make 2^32, one past what 32 bits hold.
    Buffer(AsBytes("x")).Extend(UINT32_MAX);
  } catch (const std::bad_alloc& failure) {
    error.SetOutOfMemory(failure);
  }
  EXPECT_EQ(error.wError, RunCode::OutOfMemory);
  EXPECT_EQ(error.wErrorDetail, 15);
}

}  // namespace
}  // namespace nexapi
