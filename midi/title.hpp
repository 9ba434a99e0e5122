#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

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
    Title(Title&& other) noexcept;
    Title& operator=(const Title& other) noexcept;
    Title& operator=(Title&& other) noexcept;
    ~Title();

    std::string_view view() const noexcept;
    bool empty() const noexcept { return length_ == 0; }

    friend bool operator==(const Title& a, const Title& b) noexcept { return a.view() == b.view(); }

private:
    friend class TitleWriter;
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
};

} // namespace midi
