#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace midi {

namespace detail {
struct TitleBlock;
}

// An unchanging row title. Titles never change once made, so many of them share one
// reference-counted block of text instead of paying one heap allocation each; a copied
// title shares the text, which is safe because nobody can change it.
class Title {
public:
    Title() noexcept = default;
    explicit Title(std::string_view text);
    Title(const Title& other) noexcept;
    Title& operator=(const Title& other) noexcept;
    // The moves are written here, where a caller inlines them: an insert or an erase in the
    // middle of a million rows moves half of them, and a call per row made Paste Rows' insert
    // of 10^5 rows into 10^6 a sixth slower.
    Title(Title&& other) noexcept
        : block_(std::exchange(other.block_, nullptr)), offset_(std::exchange(other.offset_, 0)),
          length_(std::exchange(other.length_, 0)) {}
    // A swap: erasing or moving one of a million rows moves every row after it, and a swap
    // costs no reference count change, where releasing the old title here would cost an atomic
    // step per row. The source keeps this title's old text until it goes, which any value
    // allows.
    Title& operator=(Title&& other) noexcept {
        std::swap(block_, other.block_);
        std::swap(offset_, other.offset_);
        std::swap(length_, other.length_);
        return *this;
    }
    ~Title();

    std::string_view view() const noexcept;
    bool empty() const noexcept { return length_ == 0; }

    friend bool operator==(const Title& a, const Title& b) noexcept { return a.view() == b.view(); }

private:
    friend class TitleWriter;
    friend class TitleBlockTally;
    // Takes over one reference to the block that the caller already holds.
    Title(detail::TitleBlock* block, std::uint32_t offset, std::uint32_t length) noexcept;

    detail::TitleBlock* block_ = nullptr;
    std::uint32_t offset_ = 0;
    std::uint32_t length_ = 0;
};

// Makes many titles into shared blocks; used where rows are made in bulk.
class TitleWriter {
public:
    TitleWriter() = default;
    // For titles of a known total length: the first block holds just that much (up to a huge
    // page), where a writer otherwise starts with room for a short file.
    explicit TitleWriter(std::size_t first_capacity) noexcept : first_capacity_(first_capacity) {}
    TitleWriter(const TitleWriter&) = delete;
    TitleWriter& operator=(const TitleWriter&) = delete;
    ~TitleWriter();

    Title make(std::string_view text);

private:
    void finishBlock() noexcept;

    detail::TitleBlock* block_ = nullptr;
    // References to block_ taken ahead in one step and not yet given to a title: one atomic
    // step per title would cost more than making the title.
    std::uint32_t spare_references_ = 0;
    std::size_t next_capacity_ = 0;
    std::size_t first_capacity_ = 0; // 0: room for a short file
};

// Adds up the memory titles keep alive: each block they use once, at its full size, however
// few of its titles were added and whoever else shares it.
class TitleBlockTally {
public:
    void add(const Title& title);
    std::size_t bytes() const;
    // The text of the titles added, and what it would take in one block of its own.
    std::size_t textBytes() const noexcept { return text_; }
    std::size_t apartBytes() const noexcept;

private:
    // The blocks as they came, less those already among the last few: rows side by side in a
    // list mostly share a block, and the rows one command changed lie between the others.
    // bytes() leaves out the repeats that remain.
    std::vector<std::pair<const detail::TitleBlock*, std::size_t>> blocks_;
    std::size_t text_ = 0;
};

} // namespace midi
