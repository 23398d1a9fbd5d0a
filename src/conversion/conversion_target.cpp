/*
 * Builds the scratch file that a conversion writes and opens the caller's format object on it.
 * Native destinations pass through the two scratch helpers, which leave a copied or an empty
 * dictionary to append to; other formats only have the replacement prepared and create their own
 * content. Each failure after preparation abandons the replacement before the error is returned.
 */
#include "conversion/conversion_target.h"

#include "conversion/format_dictionary.h"
#include "conversion/native_engine.h"
#include "conversion/qarn2.h"
#include "dictionary/dic_header.h"
#include "dictionary/qarn.h"
#include "foundation/path_utils.h"

int PrepareNativeScratch(FileReplacement& replacement, const char16_t* path, bool keep, uint32_t lang_id) {
    if (!path || !*path) return kDicErrBadName;
    if (int e = replacement.Prepare(PathToNative(path), true)) return e;
    return FillNativeScratch(replacement, keep, lang_id);
}

int FillNativeScratch(FileReplacement& replacement, bool keep, uint32_t lang_id) {
    // A device or a FIFO is no dictionary, and nothing may be written to it.
    if (replacement.in_place()) {
        replacement.Abandon();
        return kDicErrNotDictionary;
    }
    if (keep && replacement.existed()) {
        if (int e = replacement.CopyTarget()) {
            replacement.Abandon();
            return e;
        }
        return 0;
    }
    const std::u16string scratch = Utf8ToU16(replacement.write_path());
    Qarn* fresh = new Qarn;
    // A `lang_id` of 0 is passed on as 0xFFFFFFFF, that is -1 in the signed parameter.
    const int rc = fresh->Create(scratch.c_str(), u"", 0, DicHeader::kTypeEncoderOption | DicHeader::kTypeKeyCoding,
                                 static_cast<int32_t>(lang_id ? lang_id : 0xFFFFFFFFu));
    const int error = rc < 0 ? (fresh->error() ? fresh->error() : kDicErrOther) : 0;
    fresh->Close();
    // Close is where a failure to write can still show up; it is reported only when Create itself
    // succeeded, so the earlier error wins.
    if (fresh->CloseFailed() && error == 0) {
        fresh->Release();
        replacement.Abandon();
        return kDicErrWrite;
    }
    fresh->Release();
    if (error != 0) replacement.Abandon();
    return error;
}

int ConversionTarget::Open(Dictionary& dic, int format, const char16_t* path, bool create) {
    if (!path || !*path) return kDicErrBadName;
    int rc;
    if (format == kFormatQarn) {
        rc = PrepareNativeScratch(replacement_, path, true, 0);
        // The scratch has been filled by now, so a missing destination without `create` has an
        // empty dictionary to throw away.
        if (rc == 0 && !replacement_.existed() && !create) {
            replacement_.Abandon();
            rc = kDicErrNoFile1;
        }
        if (rc != 0) return rc;
    } else {
        if ((rc = replacement_.Prepare(PathToNative(path), true)) != 0) return rc;
    }
    const std::u16string scratch = Utf8ToU16(replacement_.write_path());
    // Append for native, since the scratch already holds a dictionary whose entries must stay.
    if (dic.Open(scratch.c_str(), format == kFormatQarn ? kDicModeAppend : kDicModeCreate) != 0) {
        // The error is fetched before Close; kDicErrRead stands in when the object reports none.
        const int error = dic.GetErrorCode();
        dic.Close();
        replacement_.Abandon();
        return error ? error : kDicErrRead;
    }
    // Nobody else reads the scratch file: its writes may wait in memory.
    if (auto* native = dynamic_cast<Qarn2*>(&dic); native && native->Native())
        native->Native()->HoldWrites(kHeldWriteBytes);
    return 0;
}

int ConversionTarget::Commit() { return replacement_.Commit(); }
