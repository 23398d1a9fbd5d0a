/*
 * Posts a text for translation, joins the translated pieces of the answer, and keeps the profile's
 * mark of whether the key works. That mark links the two halves: TranslateText sets it from the
 * service's reply, and EnsureGoogleTransKey reads it to decide whether to ask the user.
 * TranslateText does not fetch a key itself, so its caller must supply one.
 */
#include "web/cloud_translate.h"

#include <mutex>

#include "foundation/seams.h"
#include "foundation/strings.h"
#include "settings/qn_profile.h"
#include "web/web_endpoints.h"
#include "web/web_request.h"

namespace qarn::web {
namespace {

std::mutex g_askerLock;
TransKeyAsker g_asker;

}  // namespace

QARN_SEAM("SetTransKeyAsker", [] {
    std::lock_guard<std::mutex> hold(g_askerLock);
    return !g_asker;
});

// Pieces are joined in order with nothing between them, and items without a text are skipped. If
// the joined text is empty, the answer counts as unreadable.
bool ParseTranslation(const std::string& body, std::u16string* result, std::u16string* error) {
    result->clear();
    picojson::value v;
    if (ParseWebJson(body, &v)) {
        const picojson::value& list = JsonMember(JsonMember(v, "data"), "translations");
        if (list.is<picojson::array>()) {
            std::string joined;
            for (const picojson::value& item : list.get<picojson::array>())
                if (const picojson::value& text = JsonMember(item, "translatedText"); text.is<std::string>())
                    joined += text.get<std::string>();
            if (!joined.empty()) {
                *result = Utf8ToU16(joined);
                return true;
            }
        }
    }
    *error = u"The answer of the translation service cannot be read";
    return false;
}

bool TranslateText(const std::u16string& text, const std::u16string& key, std::u16string* result,
                   std::u16string* error) {
    result->clear();
    if (key.empty()) {
        *error = u"No api key";
        return false;
    }
    picojson::object request;
    request["q"] = picojson::value(U16ToUtf8(text));
    request["target"] = picojson::value("ja");
    request["format"] = picojson::value("text");
    const std::string body = picojson::value(request).serialize();
    WebAnswer answer;
    const int sent = SendWebRequest(GetWebEndpoint(WebEndpoint::kTranslate), {ApiKeyHeaderLine(U16ToUtf8(key))},
                                    &body, "application/json; charset=utf-8", &answer);
    // Other failures, for example status 500, say nothing about the key and leave its mark as it
    // was.
    if (sent != 0) {
        if (answer.status == 400 || answer.status == 401 || answer.status == 403)
            AppProfile().SetGoogleTransKeyValid(false);
        *error = WebErrorText(answer);
        return false;
    }
    if (!ParseTranslation(answer.body, result, error)) return false;
    AppProfile().SetGoogleTransKeyValid(true);
    return true;
}

void SetTransKeyAsker(TransKeyAsker asker) {
    std::lock_guard<std::mutex> hold(g_askerLock);
    g_asker = std::move(asker);
}

bool EnsureGoogleTransKey(std::u16string* key) {
    QnProfile& profile = AppProfile();
    *key = std::u16string(profile.GetGoogleTransKey().view());
    if (!key->empty() && profile.GetGoogleTransKeyValid()) return true;
    TransKeyAsker asker;
    {
        std::lock_guard<std::mutex> hold(g_askerLock);
        // The asker is copied so that it runs without the lock; a dialog may stay open long, and
        // SetTransKeyAsker remains callable meanwhile.
        asker = g_asker;
    }
    // Here a stored key is accepted even when it is marked invalid, since nobody can be asked for
    // a better one.
    if (!asker) return !key->empty();
    std::u16string given = *key;
    if (!asker(&given) || given.empty()) return false;
    // A new key is stored as not yet valid, and a successful TranslateText marks it valid.
    // Confirming the preset key unchanged writes nothing, so the question returns until a
    // translation succeeds.
    if (given != *key) {
        profile.SetGoogleTransKey(given.c_str());
        profile.SetGoogleTransKeyValid(false);
    }
    *key = given;
    return true;
}

}  // namespace qarn::web
