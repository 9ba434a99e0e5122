#include "midi/title.hpp"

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
    std::atomic<std::uint32_t> references{1};
    std::uint32_t capacity = 0;
    std::uint32_t used = 0;

    char* text() noexcept { return reinterpret_cast<char*>(this + 1); }
    const char* text() const noexcept { return reinterpret_cast<const char*>(this + 1); }
};

namespace {

constexpr std::uint32_t BLOCK_CAPACITY = 64 * 1024;

TitleBlock* newBlock(std::size_t capacity) {
    if (capacity > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("title too long");
    }
    void* memory = ::operator new(sizeof(TitleBlock) + capacity);
    auto* block = new (memory) TitleBlock;
    block->capacity = static_cast<std::uint32_t>(capacity);
    return block;
}

void retain(TitleBlock* block) noexcept {
    if (block != nullptr) {
        block->references.fetch_add(1, std::memory_order_relaxed);
    }
}

void release(TitleBlock* block) noexcept {
    if (block != nullptr && block->references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        block->~TitleBlock();
        ::operator delete(block);
    }
}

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
    : block_(block), offset_(offset), length_(length) {
    detail::retain(block_);
}

Title::Title(const Title& other) noexcept
    : block_(other.block_), offset_(other.offset_), length_(other.length_) {
    detail::retain(block_);
}

Title::Title(Title&& other) noexcept
    : block_(other.block_), offset_(other.offset_), length_(other.length_) {
    other.block_ = nullptr;
    other.offset_ = 0;
    other.length_ = 0;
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

// A swap: erasing or moving one of a million rows moves every row after it, and a swap costs
// no reference count change, where releasing the old title here would cost an atomic step per
// row. The source keeps this title's old text until it goes, which any value allows.
Title& Title::operator=(Title&& other) noexcept {
    std::swap(block_, other.block_);
    std::swap(offset_, other.offset_);
    std::swap(length_, other.length_);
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
    detail::release(block_);
}

Title TitleWriter::make(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    if (block_ == nullptr || block_->capacity - block_->used < text.size()) {
        detail::release(block_);
        block_ = nullptr;
        block_ = detail::newBlock(std::max<std::size_t>(detail::BLOCK_CAPACITY, text.size()));
    }
    const std::uint32_t offset = detail::append(*block_, text);
    return Title(block_, offset, static_cast<std::uint32_t>(text.size()));
}

} // namespace midi
