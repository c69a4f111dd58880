#pragma once
// The access module's published logic: time modes and their minute bitmaps, yearly schedules and
// their day codes, their tables, and the hooks other modules fill in the schedule editor.
#include "access/accessrefusal.h"
#include "access/boundpeople.h"
#include "access/dayaccess.h"
#include "access/newrecord.h"
#include "access/schedulehooks.h"
#include "access/schedulerules.h"
#include "access/schedulestore.h"
#include "access/schemehooks.h"
#include "access/schemepick.h"
#include "access/schemestore.h"
#include "access/timemoderules.h"
#include "access/timemodestore.h"
#include "access/zonestore.h"
