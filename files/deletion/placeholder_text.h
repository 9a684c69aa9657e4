#pragma once
// Sentences with numbered places (%1, %2, ...), as translations spell them, filled in
// one pass: a name put in that holds "%1" itself stays as it is.

#include <initializer_list>
#include <string>

namespace crds {

inline std::string FillPlaceholders(const std::string& format,
                                    std::initializer_list<std::string> args) {
    std::string text;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char next = i + 1 < format.size() ? format[i + 1] : '\0';
        const auto index = static_cast<std::size_t>(next - '1');
        if (format[i] == '%' && next >= '1' && next <= '9' && index < args.size()) {
            text += *(args.begin() + index);
            ++i;
        } else {
            text += format[i];
        }
    }
    return text;
}

}  // namespace crds
