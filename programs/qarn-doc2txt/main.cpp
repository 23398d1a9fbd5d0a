// qarn-doc2txt SOURCE: writes the text of a document to standard output as
// UTF-8, through the converter that the system has for the document's type
// (chosen by the extension, ignoring case):
//   pdf                                  pdftotext (poppler-utils)
//   odt ods odp odg sxw sxc sxi sxd      odt2txt
//   doc rtf / xls / ppt                  catdoc / xls2csv / catppt (catdoc)
//   docx docm                            docx2txt
//   html htm mht                         html2text
// The converter replaces this process (exec, no shell), so the caller's
// process group, standard input and standard output are the converter's.
// Exit codes: 2 usage or not a regular file, 3 no converter for the type,
// 127 the converter is not installed; otherwise the converter's own.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Converter {
    const char* extensions;  // ' '-separated, lower case
    std::vector<const char*> arguments;  // "%s" stands for the source
};

const Converter kConverters[] = {
    {"pdf", {"pdftotext", "-q", "-enc", "UTF-8", "%s", "-"}},
    {"odt ods odp odg sxw sxc sxi sxd", {"odt2txt", "--encoding=UTF-8", "%s"}},
    {"doc rtf", {"catdoc", "-d", "utf-8", "%s"}},
    {"xls", {"xls2csv", "-d", "utf-8", "%s"}},
    {"ppt", {"catppt", "-d", "utf-8", "%s"}},
    {"docx docm", {"docx2txt", "%s", "-"}},
    {"html htm mht", {"html2text", "-utf8", "%s"}},
};

std::string LowerExtension(const std::string& path) {
    size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = path.substr(dot + 1);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return ext;
}

bool ListHolds(const char* list, const std::string& ext) {
    std::string all = std::string(" ") + list + " ";
    return !ext.empty() && ext.find(' ') == std::string::npos && all.find(" " + ext + " ") != std::string::npos;
}

std::string FindInPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::string list = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    for (;;) {
        size_t end = list.find(':', start);
        std::string dir = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty() && dir[0] == '/') {
            std::string candidate = dir + "/" + program;
            struct stat st;
            if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        if (end == std::string::npos) return {};
        start = end + 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || !argv[1][0]) {
        std::fprintf(stderr, "usage: qarn-doc2txt SOURCE\n");
        return 2;
    }
    std::string source = argv[1];
    // A name that starts with '-' must not read as an option.
    if (source[0] == '-') source = "./" + source;
    // Only a regular file: a FIFO or a device would block the converter.
    int fd = open(source.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat st;
    const bool regular = fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (fd >= 0) close(fd);
    if (!regular) {
        std::fprintf(stderr, "qarn-doc2txt: not a regular file: %s\n", source.c_str());
        return 2;
    }
    const std::string ext = LowerExtension(source);
    for (const Converter& c : kConverters) {
        if (!ListHolds(c.extensions, ext)) continue;
        const std::string program = FindInPath(c.arguments[0]);
        if (program.empty()) {
            std::fprintf(stderr, "qarn-doc2txt: %s is not installed\n", c.arguments[0]);
            return 127;
        }
        std::vector<char*> args;
        for (const char* a : c.arguments)
            args.push_back(const_cast<char*>(std::strcmp(a, "%s") == 0 ? source.c_str() : a));
        args.push_back(nullptr);
        execv(program.c_str(), args.data());
        std::perror("qarn-doc2txt");
        return 127;
    }
    std::fprintf(stderr, "qarn-doc2txt: no converter for \"%s\" files\n", ext.c_str());
    return 3;
}
