// Which extension unit lives on a vendor-specific topology node. Each node is
// asked, slot by slot, for the unit's property set with an empty buffer; the
// unit lives on the node only when the node answers that the buffer is too
// small (the more-data error). "Not found", other errors and even success mean
// nothing. A node serves at most one unit: the first slot that answers so.
// Walking the nodes in index order and letting each answer replace the slot's
// earlier node leaves the highest such node in a slot.
#pragma once

#include <cstdint>

// The answers of the probe, as HRESULTs.
const int32_t PROBE_MORE_DATA = static_cast<int32_t>(0x800700EA);     // ERROR_MORE_DATA
const int32_t PROBE_SET_NOT_FOUND = static_cast<int32_t>(0x80070492); // ERROR_SET_NOT_FOUND

// Asks probe(slot, context) for the slots 0 to slotCount - 1 in order and stops
// at the first more-data answer. Returns that slot, or -1 when no slot answered
// so (the node serves no unit).
int probeNodeSlot(int slotCount, int32_t (*probe)(int slot, void* context), void* context);
