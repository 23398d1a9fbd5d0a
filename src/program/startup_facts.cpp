/*
 * Holds start-up switches, whose defaults stand until other code changes them.
 */
#include "program/startup_facts.h"

bool FollowFileLinkFlag = false;
bool EditInHoldingDictionaryFlag = false;

__tnstrW& DdeServiceName() {
    static __tnstrW name(u"QARNU");
    return name;
}
