#include "web/web_endpoints.h"

#include <gtest/gtest.h>

using qarn::web::GetWebEndpoint;
using qarn::web::SetWebEndpoint;
using qarn::web::WebEndpoint;

// Tests point the whole area at a local server; an empty address restores
// the built-in one, which is always https.
TEST(WebEndpoints, ReplacedAndRestored) {
    const std::string built_in = GetWebEndpoint(WebEndpoint::kTranslate);
    EXPECT_EQ(built_in.rfind("https://", 0), 0u);
    SetWebEndpoint(WebEndpoint::kTranslate, "http://127.0.0.1:1/t");
    EXPECT_EQ(GetWebEndpoint(WebEndpoint::kTranslate), "http://127.0.0.1:1/t");
    EXPECT_EQ(GetWebEndpoint(WebEndpoint::kSettingsUpload).rfind("https://", 0), 0u);
    SetWebEndpoint(WebEndpoint::kTranslate, "");
    EXPECT_EQ(GetWebEndpoint(WebEndpoint::kTranslate), built_in);
}
