/*
 * Writes the lines to a temporary file, then renames it over the target once every step has
 * succeeded.
 */
#include "langproc/lp_files.h"

#include <unistd.h>

#include "foundation/file_io.h"
#include "foundation/text_ofile.h"

int WriteTextFileAtomic(const __tnstrW& path, const std::vector<std::u16string>& lines, unsigned code, bool bom) {
    std::string target = path.ToUtf8();
    // The process id keeps two processes from sharing a temporary file.
    std::string temp_name = target + ".tmp" + std::to_string(getpid());
    __tnstrW temp(temp_name.c_str(), true);
    bool utf16 = code == 0 || code == 1201;
    unsigned file_code = utf16 || code == 65001 ? code : 1;
    bool ok;
    {
        TOFile out;
        ok = out.Create(temp.c_str()) == 0 && out.SetCodePage(file_code) == 0;
        if (ok && (utf16 || (code == 65001 && bom))) ok = out.WriteBOM() == 0;
        for (size_t i = 0; ok && i < lines.size(); ++i) ok = out.WriteLine(lines[i].c_str()) == 0;
        // The contents must reach the disk before the rename makes them the target.
        if (ok) ok = out.Flush() == 0 && Fio().Flush(out.Handle()) == 0;
        // A failed close also counts as a failed write.
        if (out.IsOpen() && out.Close() != 0) ok = false;
    }
    if (ok) ok = Fio().Rename(temp_name, target) == 0;
    if (!ok) {
        Fio().Remove(temp_name);
        return -1;
    }
    Fio().FlushFolderOf(target);
    return 0;
}
