// SPDX-License-Identifier: MIT
// large_skeleton.hpp - a skeleton of several megabytes whose files are known without running a
// model over it: lines with placeholders, near-misses, CR LF line ends and a directive every so
// many lines, for the tests of large files and large reads.
#pragma once

#include <cstddef>
#include <map>
#include <string>

namespace strandel::testing {

struct LargeSkeleton {
    std::string text;
    std::string out;                           // standard output, before the first directive
    std::map<std::string, std::string> files;  // for the record "Alpha Beta", "ab", _, "cbl", _, "txt"
};

// At least `size` bytes; a new file every `linesPerFile` lines, named ab.big, ab.nexta, ab.nextb...
inline LargeSkeleton largeSkeleton(std::size_t size, int linesPerFile) {
    LargeSkeleton s{"top @TEMPLATE_NAME@\n+File:.big\n", "top Alpha Beta\n", {}};
    std::string* file = &s.files["ab.big"];
    char next = 'a';
    for (int line = 0; s.text.size() < size; ++line) {
        if (line % 3 == 0) {
            s.text += "@TEMPLATE_NAME@ and @SOURCE_EXTENSION@@DOCUMENT_EXTENSION@ @TEMPLATE_\n";
            *file += "Alpha Beta and cbltxt @TEMPLATE_\r\n";
        } else {
            s.text += "plain text, a + and an @ in it\r\n";
            *file += "plain text, a + and an @ in it\r\n";
        }
        if (line % linesPerFile == linesPerFile - 1) {
            const std::string suffix = std::string(".next") + next++;
            s.text += "+File:" + suffix + "\n";
            file = &s.files["ab" + suffix];
        }
    }
    return s;
}

}  // namespace strandel::testing
