#pragma once

#include <string>
#include <string_view>

namespace runner::report {

// `bytes` reduced to characters that an XML 1.0 document may hold anywhere,
// CDATA included: each ill-formed UTF-8 sequence, each control character
// other than tab, line feed and carriage return, and U+FFFE and U+FFFF become
// U+FFFD. Captured output often carries colour escapes (ESC), and a single
// one would make the whole report ill-formed.
std::string xml_chars(std::string_view bytes);

// `bytes` as the value of a double-quoted attribute, on one line: after
// xml_chars, & < and " become entity references and a line feed "&#xA;".
std::string attribute_text(std::string_view bytes);

// `bytes` as CDATA sections that can never be closed early and hold no line
// break, after xml_chars: "]]>" and "<?" are split across two sections, and
// each line feed stands as "&#xA;" between sections. Empty sections made by
// that are dropped, except the ones the outer wrapping creates.
std::string to_cdata(std::string_view bytes);

}  // namespace runner::report
