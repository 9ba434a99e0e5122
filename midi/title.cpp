/*
 * Stores title texts in reference-counted blocks, a header with the characters right behind it. A
 * Title is a block pointer, an offset and a length, and owns one reference; the last release frees
 * the block. TitleWriter fills a block from front to back and hands each title a reference it took
 * in advance, while TitleBlockTally reads the block sizes to tell how much memory a set of titles
 * holds.
 */
#include "midi/title.hpp"

#include "midi/huge_pages.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <utility>

namespace midi {
namespace detail {

// Header of a block; the text follows it in the same allocation.
struct TitleBlock {
    // Starts at 1 for whoever creates the block: a single Title keeps that reference, a
    // TitleWriter gives it up in finishBlock().
    std::atomic<std::uint32_t> references{1};
    std::uint32_t capacity = 0;
    std::uint32_t used = 0;
    bool huge = false; // allocated aligned to a huge page

    char* text() noexcept { return reinterpret_cast<char*>(this + 1); }
    const char* text() const noexcept { return reinterpret_cast<const char*>(this + 1); }
};

namespace {

// A writer's blocks grow from the first size to one huge page, so a short file costs little
// and a long one is stored in huge pages.
constexpr std::size_t FIRST_BLOCK_CAPACITY = 64 * 1024;
// Leaves room for the header, so that header and text together fill exactly one huge page.
constexpr std::size_t HUGE_BLOCK_CAPACITY = HUGE_PAGE - sizeof(TitleBlock);
constexpr std::uint32_t REFERENCES_AHEAD = 4096;

TitleBlock* newBlock(std::size_t capacity) {
    // Offsets, lengths and the block's own counters are 32 bits wide, so a larger capacity would
    // be cut off in the casts.
    if (capacity > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("title too long");
    }
    const bool huge = capacity == HUGE_BLOCK_CAPACITY;
    void* memory = huge ? ::operator new (HUGE_PAGE, std::align_val_t{HUGE_PAGE})
                        : ::operator new(sizeof(TitleBlock) + capacity);
    if (huge) {
        adviseHugePages(memory, HUGE_PAGE);
    }
    auto* block = new (memory) TitleBlock;
    block->capacity = static_cast<std::uint32_t>(capacity);
    // Kept for release(): memory from the aligned operator new must go back through the aligned
    // operator delete.
    block->huge = huge;
    return block;
}

// Gives back count references in one atomic step. The caller that takes the counter from count to
// 0 frees the block; acquire-release order makes other threads' earlier use of the block happen
// before that.
void release(TitleBlock* block, std::uint32_t count) noexcept {
    if (block != nullptr &&
        block->references.fetch_sub(count, std::memory_order_acq_rel) == count) {
        // Copied out first, since the header is gone once the destructor has run.
        const bool huge = block->huge;
        block->~TitleBlock();
        if (huge) {
            ::operator delete (block, std::align_val_t{HUGE_PAGE});
        } else {
            ::operator delete(block);
        }
    }
}

void retain(TitleBlock* block) noexcept {
    if (block != nullptr) {
        // Relaxed order is enough: the caller already holds a reference through another title, so
        // the block can't be freed meanwhile.
        block->references.fetch_add(1, std::memory_order_relaxed);
    }
}

void release(TitleBlock* block) noexcept {
    release(block, 1);
}

// The caller must have made sure that the text fits. It writes only past used, so the texts of
// titles already made stay untouched.
std::uint32_t append(TitleBlock& block, std::string_view text) noexcept {
    const std::uint32_t offset = block.used;
    if (!text.empty()) {
        std::memcpy(block.text() + offset, text.data(), text.size());
    }
    block.used += static_cast<std::uint32_t>(text.size());
    return offset;
}

} // namespace
} // namespace detail

Title::Title(std::string_view text) {
    if (text.empty()) {
        return;
    }
    block_ = detail::newBlock(text.size());
    offset_ = detail::append(*block_, text);
    length_ = static_cast<std::uint32_t>(text.size());
}

Title::Title(detail::TitleBlock* block, std::uint32_t offset, std::uint32_t length) noexcept
    : block_(block), offset_(offset), length_(length) {}

Title::Title(const Title& other) noexcept
    : block_(other.block_), offset_(other.offset_), length_(other.length_) {
    detail::retain(block_);
}

Title& Title::operator=(const Title& other) noexcept {
    if (this != &other) {
        detail::retain(other.block_);
        detail::release(block_);
        block_ = other.block_;
        offset_ = other.offset_;
        length_ = other.length_;
    }
    return *this;
}

Title::~Title() {
    detail::release(block_);
}

std::string_view Title::view() const noexcept {
    if (block_ == nullptr) {
        return {};
    }
    return {block_->text() + offset_, length_};
}

TitleWriter::~TitleWriter() {
    finishBlock();
}

void TitleWriter::finishBlock() noexcept {
    // Returns the unused references and the writer's own. After three titles the count is 1 + 4096
    // and 4093 are spare: releasing 4094 leaves 3, one for each title.
    detail::release(block_, spare_references_ + 1);
    block_ = nullptr;
    spare_references_ = 0;
}

Title TitleWriter::make(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    // The subtraction can't wrap, as used never exceeds capacity. What is left at the end of the
    // old block stays unused.
    if (block_ == nullptr || block_->capacity - block_->used < text.size()) {
        finishBlock();
        if (next_capacity_ > 0) {
            // Without a first capacity the blocks hold 65536 bytes, then 131072, doubling up to
            // the huge page limit.
            next_capacity_ = std::min(next_capacity_ * 2, detail::HUGE_BLOCK_CAPACITY);
        } else if (first_capacity_ > 0) {
            next_capacity_ = std::min(first_capacity_, detail::HUGE_BLOCK_CAPACITY);
        } else {
            next_capacity_ = detail::FIRST_BLOCK_CAPACITY;
        }
        // A text longer than the planned capacity gets a block of its own length; next_capacity_
        // is unaffected by it.
        block_ = detail::newBlock(std::max(next_capacity_, text.size()));
    }
    if (spare_references_ == 0) {
        block_->references.fetch_add(detail::REFERENCES_AHEAD, std::memory_order_relaxed);
        spare_references_ = detail::REFERENCES_AHEAD;
    }
    --spare_references_;
    const std::uint32_t offset = detail::append(*block_, text);
    // This constructor adds no reference: the title takes over the one just subtracted from the
    // spares.
    return Title(block_, offset, static_cast<std::uint32_t>(text.size()));
}

void TitleBlockTally::add(const Title& title) {
    const detail::TitleBlock* block = title.block_;
    if (block == nullptr) {
        return;
    }
    text_ += title.length_;
    constexpr std::size_t LOOK_BACK = 4;
    const auto recent =
        blocks_.end() - static_cast<std::ptrdiff_t>(std::min(blocks_.size(), LOOK_BACK));
    // Looks only at the last four entries, which keeps add() cheap for long lists; a block seen
    // earlier than that is entered again.
    if (std::none_of(recent, blocks_.end(),
                     [&](const auto& seen) { return seen.first == block; })) {
        blocks_.emplace_back(block, block->huge ? HUGE_PAGE
                                                : sizeof(detail::TitleBlock) + block->capacity);
    }
}

std::size_t TitleBlockTally::bytes() const {
    // Sorts a copy, so that this stays const and more titles can be added later. Sorting puts a
    // block's repeats side by side, where unique() can drop them.
    auto blocks = blocks_;
    std::sort(blocks.begin(), blocks.end());
    blocks.erase(std::unique(blocks.begin(), blocks.end()), blocks.end());
    std::size_t total = 0;
    for (const auto& block : blocks) {
        total += block.second;
    }
    return total;
}

std::size_t TitleBlockTally::apartBytes() const noexcept {
    // No text needs no block, so not even a header is counted.
    return text_ == 0 ? 0 : sizeof(detail::TitleBlock) + text_;
}

} // namespace midi
