#pragma once

#include <functional>
#include <streambuf>
#include <string>
#include <string_view>
#include <utility>

namespace app {

// A console that passes every byte on to another console unchanged, and hands each complete
// line, without its newline, to a listener: the window shows what the console log gets.
// Flushing it flushes the other console.
class ConsoleEcho : public std::streambuf {
public:
    using LineListener = std::function<void(std::string_view line)>;

    ConsoleEcho(std::streambuf& console, LineListener on_line)
        : console_(console), on_line_(std::move(on_line)) {}

protected:
    int_type overflow(int_type byte) override;
    std::streamsize xsputn(const char* bytes, std::streamsize count) override;
    int sync() override;

private:
    void echo(std::string_view bytes);

    std::streambuf& console_;
    LineListener on_line_;
    std::string unfinished_line_;
};

} // namespace app
