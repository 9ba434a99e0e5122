#include "app/console_echo.hpp"

namespace app {

// No buffer of its own: each byte reaches the console as soon as the console's own buffering
// lets it, exactly as when the handlers write to the console directly.
ConsoleEcho::int_type ConsoleEcho::overflow(int_type byte) {
    if (traits_type::eq_int_type(byte, traits_type::eof())) {
        return traits_type::not_eof(byte);
    }
    const char shown = traits_type::to_char_type(byte);
    if (traits_type::eq_int_type(console_.sputc(shown), traits_type::eof())) {
        return traits_type::eof();
    }
    echo({&shown, 1});
    return byte;
}

std::streamsize ConsoleEcho::xsputn(const char* bytes, std::streamsize count) {
    const std::streamsize written = console_.sputn(bytes, count);
    if (written > 0) {
        echo({bytes, static_cast<std::size_t>(written)});
    }
    return written;
}

int ConsoleEcho::sync() {
    return console_.pubsync();
}

void ConsoleEcho::echo(std::string_view bytes) {
    for (auto end = bytes.find('\n'); end != std::string_view::npos; end = bytes.find('\n')) {
        unfinished_line_.append(bytes.substr(0, end));
        on_line_(unfinished_line_);
        unfinished_line_.clear();
        bytes.remove_prefix(end + 1);
    }
    unfinished_line_.append(bytes);
}

} // namespace app
