#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// Which characters a user may type into an input field, read from a pattern:
// the characters it lists, with "a-z" for a range, a '^' that switches between
// listing allowed and excluded characters ("A-Z^Q": capitals but Q; "^0-9":
// anything but digits) and '\' to take the next character literally ("\-",
// "\^", "\\"). No pattern (nullopt) allows everything; an empty pattern allows
// nothing. A range written backwards ("z-a") means the same as "a-z"; a '-' at
// either end of the pattern is an ordinary character.
class TextRestriction {
  public:
    explicit TextRestriction(const std::optional<std::string>& pattern = std::nullopt);

    bool allows(char32_t c) const;

  private:
    using Range = std::pair<char32_t, char32_t>;
    bool m_unrestricted = true;
    bool m_startsAllowingAll = false;
    std::vector<Range> m_allowed;
    std::vector<Range> m_excluded;
};

} // namespace platform
