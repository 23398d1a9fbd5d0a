/*
 * Message texts are held as UTF-8 literals under their numbers and handed out as CP932 bytes. The
 * first look-up walks the table, takes each text through UTF-16 into CP932 and stores the result
 * in a map; later look-ups only search that map. Callers get a reference into the map, or to one
 * shared empty string, so nothing has to be freed and the texts stay valid until the program ends.
 */
#include "api/qn_messages.h"

#include <map>

#include "foundation/codepage.h"
#include "foundation/strings.h"

namespace qnapiw_api {

namespace {

struct Message {
    int number;
    const char* text;
};

// The numbers have gaps (21 is followed by 23), so a row is found by its number and not by its
// index. If two rows shared a number, the later one would win. The kind and order of the
// placeholders are a contract with whoever formats the text: 632 takes two integers and then two
// strings.
constexpr Message kMessages[] = {
    {1, "<%s>辞書(またはﾌｧｲﾙ)がオープン出来ません"},
    {2, "辞書が一杯になりました(ｲﾝﾃﾞｯｸｽ部のﾒﾓﾘ不足)"},
    {3, "辞書が一杯になりました."},
    {4, "ディスクの容量が不足しました."},
    {5, "読み・書きエラーが発生しました."},
    {6, "<%s>辞書のバージョンが違います."},
    {7, "ディスクが準備できていません."},
    {8, "<%s>既にオープンされています."},
    {9, "<%s>リード・オンリィのファイルはオープンできません."},
    {10, "オープンするファイルが多すぎます."},
    {11, "メモリが不足しています."},
    {12, "<%s>同じ辞書を２つ以上指定しています."},
    {13, "異なるバージョンの辞書を指定しています."},
    {14, "<%s>新規作成できませんでした."},
    {15, "分割辞書とマルチ辞書は併用できません."},
    {16, "<%s>オープンできません."},
    {17, "<%s>は他で使用しているので利用できません"},
    {18, "ディスクが読めません."},
    {19, "<%s>QARN用の辞書ではありません"},
    {20, "ネットワークエラーが発生しました"},
    {21, "OLE2の初期化に失敗しました(ﾃﾝﾎﾟﾗﾘﾃﾞｨｽｸ容量不足?)"},
    {23, "読取り専用ファイルに書き込みは出来ません"},
    {25, "現在他で処理中のため実行できません"},
    {26, "Reserved0"},
    {27, "辞書のバージョンが古いので更新できません"},
    {28, "サポートされていない辞書タイプです"},
    {29, "データが大きすぎて登録できません"},
    {30, "異なる辞書タイプを同時に利用できません"},
    {31, "辞書が壊れている可能性があります"},
    {33, "YOVW.DLLが見つかりません、またはバージョンが違います."},
    {34, "EPWINGﾌｧｲﾙが見つかりません、または開けません"},
    {35, "ファイル名<%s>に誤りがあります"},
    {68, "正常終了しました"},
    {69, "ディスクアクセスでエラーが発生しました\n辞書が正しくありません"},
    {70, "バッファにデータが残っています.\n一部のデータが失われました"},
    {136, "最適化を中止しました"},
    {632, "Fatal:ｲﾝﾃﾞｯｸｽとﾃﾞｰﾀﾌﾞﾛｯｸが一致していません.\npbn:[%d] lbn:[%d] Index:[%s] <> Block:[%s]"},
    {634, "Warning:ﾌﾞﾛｯｸの終端が見つかりません"},
    {635, "Fatal:見出語部＋訳語部が長すぎます[%d > %d]"},
    {636, "Fatal:圧縮文字数[a=%d]が大きすぎます"},
    {637, "Fatal:見出語部が長すぎます[%d > %d]"},
    {638, "Fatal:単語が登録された長さより長すぎます[%d > %d]"},
    {639, "Warning:訳語部終端が異常です"},
    {642, "空きブロックが不正なブロックを示しています[pbn:%d->%d]"},
    {644, "空きブロックが使用されています。[pbn:%d]"},
    {646, "Fatal:リンクされていないデータブロックです"},
    {647, "リンクされていない空きブロックです"},
    {648, "インデックスが不正な物理ブロック番号を示しています.[lbn:%d][pbn:%d]"},
    {649, "存在しない物理ブロックを示しています."},
    {650, "データブロックの先頭が 0 です。[lbn:%d pbn:%d]"},
    {651, "ﾘﾝｸに異常はありませんでした"},
    {653, "空ﾌﾞﾛｯｸのﾘﾝｸをﾁｪｯｸしています"},
    {654, "未使用ﾌﾞﾛｯｸをﾁｪｯｸしています"},
    {655, "使用ﾌﾞﾛｯｸのﾘﾝｸをﾁｪｯｸしています"},
    {656, "辞書に異常はありませんでした"},
    {657, "pbn:[%d]*%d  lbn:[%d] cp:[%04Xh] => off:[%08Xh]"},
    {658, "インデックスが許容量を越えています\n一部のデータが失われている可能性が有ります"},
    {659, "ﾘﾝｸ状態を調べています"},
    {660, "中止しました"},
    {661, "使用ブロックが重複しています"},
    {663, "リンクがループしています"},
};

constexpr unsigned kCp932 = 932;

// A UTF-16 unit becomes at most two bytes in CP932, so twice the length is enough room; the extra
// byte keeps the buffer from being empty for an empty text. With an explicit source length no
// terminator is written, so n counts text bytes only.
std::string ToCp932(const char* utf8) {
    const std::u16string wide = Utf8ToU16(utf8);
    std::string out(wide.size() * 2 + 1, '\0');
    const int n = WideToMultiByte(kCp932, wide.data(), static_cast<int>(wide.size()), out.data(),
                                  static_cast<int>(out.size()));
    // A failed conversion returns 0 and ends as an empty string, which a caller cannot tell from a
    // number without a text.
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

}  // namespace

const std::string& MessageText(int number) {
    // Converted once, on the first look-up.
    static const std::map<int, std::string> texts = [] {
        std::map<int, std::string> m;
        for (const Message& message : kMessages) m[message.number] = ToCp932(message.text);
        return m;
    }();
    // Gives the returned reference something lasting to refer to when the number is unknown.
    static const std::string none;
    const auto it = texts.find(number);
    return it == texts.end() ? none : it->second;
}

}  // namespace qnapiw_api
