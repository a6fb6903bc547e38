#pragma once

#include <string_view>

namespace orvane {

// Whether no element of the XML text lies more than limit elements deep.
// Comments, CDATA sections and processing instructions are skipped. A
// document type declaration counts as too deep: its entities could nest
// elements that the text does not show. Text that is not well-formed is
// left for the parser to reject. xmlrpc-c's parse, which builds and frees
// its element tree recursively, is only handed text that passes.
bool isNestedWithin(std::string_view xml, int limit);

} // namespace orvane
