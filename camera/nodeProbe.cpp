// The slot choice of the extension-unit probe. See nodeProbe.h.
#include "camera/nodeProbe.h"

int probeNodeSlot(int slotCount, int32_t (*probe)(int slot, void* context), void* context)
{
    for (int slot = 0; slot < slotCount; slot++) {
        if (probe(slot, context) == PROBE_MORE_DATA)
            return slot;
        // PROBE_SET_NOT_FOUND, any other error and success alike: the unit is
        // not on this node, ask for the next one.
    }
    return -1;
}
