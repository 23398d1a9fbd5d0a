// Writes the seed images of the compound-file fuzz target into the folder
// given on its command line: objects with and without a presentation, a
// link, and one with a stream in whole sectors.
#include <cstdio>
#include <string>

#include "yovu/compound_writer.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    cfbtest::ObjectShape plain, sized, link, big;
    sized.width = 847;
    sized.height = 423;
    link = sized;
    link.link = 2;
    big = sized;
    big.contents = 5000;
    int n = 0;
    for (const cfbtest::ObjectShape* shape : {&plain, &sized, &link, &big}) {
        const cfbtest::Bytes image = cfbtest::Object(*shape);
        const std::string path = std::string(argv[1]) + "/seed" + std::to_string(n++);
        FILE* f = std::fopen(path.c_str(), "wb");
        if (f == nullptr) return 1;
        std::fwrite(image.data(), 1, image.size(), f);
        std::fclose(f);
    }
    return 0;
}
