// Module handles: which host object holds each scene object of ours. The host
// names its objects by handles, and a record of ours learns its handle by
// searching the host's list for the object whose attributes carry it. The
// module keeps the records alive now and every handle found, so that a
// search never has to be repeated for a record, and starts each search where
// the last one in that list stopped.
#pragma once

#include <cstdint>

#include "host_blocks.h"

struct InstanceRecord;

// fnGetAttributes calls made to find host handles (a figure for benchmarks).
extern long HDL_attribute_calls;

// A record of ours comes alive and goes away; a record that went away is
// never taken for one of ours, whatever the host reports.
void HDL_add(InstanceRecord *record);
void HDL_remove(InstanceRecord *record);
bool HDL_is_live(const InstanceRecord *record);
// Forgets the record's handle (its object may now be another host object).
void HDL_forget_handle(InstanceRecord *record);
// A request for a host object's attributes: the record and its extension
// zeroed, with Nightjar's sizes and revisions.
void HDL_prepare_attributes(AttributeRecord *attributes, AttributeExtension *extension);
// Forgets where the searches stopped (a new set of object types starts).
void HDL_reset();
// Searches the open list (selector names it) for the record, noting every
// record of ours passed on the way. False when it is not found or the host
// cannot give an item's attributes.
bool HDL_search(SceneServicesBlock *scene, int32_t selector, int32_t list, InstanceRecord *record);
