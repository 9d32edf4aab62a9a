/*
 * Defines a static call whose empty body changes no state.
 */
#include "client/services/SocialNetworkConnector.h"

void SocialNetworkConnector::DestoryAll() {}
