// The dictionary groups of the word list and of the inter-process
// interfaces: MQarn is a page's open group (one per page, kept for the
// page's life); WinQarn is a group that another program's conversation
// opens for itself, apart from every page. Both are MultiQarn as it is;
// they exist so that each owner names its own kind.
//
// Ownership and threads: as MultiQarn (groups/multi_qarn.h).
#pragma once

#include "groups/multi_qarn.h"

class MQarn : public MultiQarn {
public:
    MQarn() = default;
    ~MQarn() override = default;
};

class WinQarn : public MultiQarn {
public:
    WinQarn() = default;
    ~WinQarn() override = default;
};
