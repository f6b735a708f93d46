/*
 * Reports the link-time choice in PENDRA_SELF_UPDATE; any nonzero value means yes.
 */
#include "self_update.h"

namespace pendra::app {

bool updatesItself()
{
    return PENDRA_SELF_UPDATE != 0;
}

}  // namespace pendra::app
