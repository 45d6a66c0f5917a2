#pragma once

// DbError is one of the system's failures; they share one header.
#include "VekError.h"
