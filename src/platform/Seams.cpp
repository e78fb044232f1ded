/*
 * Gives every caller the same Seams, made on first use, so hooks set on it reach all of them.
 */
#include "Seams.h"

namespace platform {

Seams &seams() {
    static Seams instance;
    return instance;
}

} // namespace platform
