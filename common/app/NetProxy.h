#pragma once

// The proxy record and selection live with the network code.
#include "web/NetProxy.h"
