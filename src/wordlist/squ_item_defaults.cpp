/*
 * Fills item columns from a default row and the message texts; the width is copied in eighths, so
 * turning it into pixels is left to the caller.
 */
#include "wordlist/squ_item_defaults.h"

#include "foundation/message_ids.h"
#include "foundation/message_texts.h"
#include "wordlist/squ_item_view.h"

__tnstrW LoadMessageText(int n) {
    const char16_t* text = GetResText(kMsgItemName0 + static_cast<uint32_t>(n));
    if (!text || !*text) return __tnstrW();
    return __tnstrW(text);
}

void SetDefaultItemColumn(TSquItemColumn& column, const TSquDefaultColumn& row, int n) {
    column.name = LoadMessageText(n);
    column.width = row.width;
    column.flags = row.flags;
    column.value = row.value;
}
