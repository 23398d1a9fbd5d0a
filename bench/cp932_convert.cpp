// The application's converter on an older dictionary with 8-bit texts: the
// file is read through libqnapiw.so (the fallback of Qarn2 to QarnAnsi),
// every item decoded with the CP932.TXT code table of the table folder, and
// written into a new native dictionary, as the code-conversion wizard runs
// it. bench/cp932_convert_bench.sh times it beside `qnconv32 -c`.
//   usage: bench_cp932_convert LIBRARY_FOLDER TABLE_FOLDER SOURCE TARGET
#include <cstdio>
#include <string>

#include "conversion/dll_dictionary.h"
#include "conversion/native_engine_qarn.h"
#include "conversion/qarn2.h"
#include "conversion/uty_convert.h"
#include "langproc/cconv_table_man.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s LIBRARY_FOLDER TABLE_FOLDER SOURCE TARGET\n", argv[0]);
        return 2;
    }
    InstallQarnNativeEngine();
    EnableAccessLibraries(true, argv[1]);
    DefaultCCTableFolder = __tnstrW(Utf8ToU16(argv[2]).c_str());
    const std::u16string source = Utf8ToU16(argv[3]), target = Utf8ToU16(argv[4]);
    Qarn2 in;
    if (in.Open(source.c_str(), kDicModeRead) != 0 || !in.HasByteTexts()) {
        std::fprintf(stderr, "cannot open %s as an 8-bit dictionary (%d)\n", argv[3], in.GetErrorCode());
        return 1;
    }
    if (CreateNativeDic(target.c_str(), 0) != 0) return 1;
    Qarn2 out;
    if (out.Open(target.c_str(), kDicModeAppend) != 0) return 1;
    ConvertParam param;
    for (auto& table : param.tables) table = u"CP932.TXT";
    TUtyConvert convert;
    const bool ok = convert.Run(nullptr, target.c_str(), param, &in, &out, false);
    if (out.Close() != 0 || !ok) {
        std::fprintf(stderr, "conversion failed\n");
        return 1;
    }
    std::printf("%d entries\n", convert.count);
    return 0;
}
