#pragma once
// The binary interface of a fingerprint-reader provider: a shared library loaded at run time (its
// path is `ReaderProvider` in client.conf) that drives the network readers and the USB scanner.
// The reader maker's own kit works only on another platform; a provider for this one supplies
// the same operations under these C names. tools/readersim is the simulated provider of the tests
// and the demo.
//
// Three groups of entry points:
//  - the device object (vrd_*): one object per handle, connected to one reader at a time; every
//    operation that takes a machine number gets 1; events (finger features, the end of an
//    enrolment) are fetched with vrd_poll_event;
//  - the bulk-table entry points, under the names the loader looks up ("Connect", "SetDeviceData",
//    "DeleteDeviceData", "SetDeviceParam", "GetDeviceParam", "ControlDevice", "Disconnect");
//  - the USB scanner (vfs_*), with its events fetched by vfs_poll_event.
// Texts are zero-terminated UTF-8; out texts are written into the caller's buffer, cut to its size.
#include <cstdint>

extern "C" {

// ---- device object -------------------------------------------------------------------------
using VrdCreate = void* (*)();
using VrdDestroy = void (*)(void* dev);
using VrdConnect = int (*)(void* dev, const char* ip, int port);   // 1 connected
using VrdDisconnect = void (*)(void* dev);
using VrdEnable = int (*)(void* dev, int machine, int on);
using VrdGetOption = int (*)(void* dev, int machine, const char* name, char* value, int size); // 1 read
using VrdSetOption = int (*)(void* dev, int machine, const char* name, const char* value);      // 1 written
using VrdRestart = int (*)(void* dev, int machine);
using VrdGetIp = int (*)(void* dev, int machine, char* ip, int size);
using VrdSetIp = int (*)(void* dev, int machine, const char* ip);
using VrdClearData = int (*)(void* dev, int machine, int kind);
using VrdSetStrCard = int (*)(void* dev, const char* card);
using VrdSetUserInfo = int (*)(void* dev, int machine, uint32_t user, const char* name, const char* password,
                               int privilege, int enabled);
using VrdDeleteEnrollData = int (*)(void* dev, int machine, uint32_t user, int machine2, int backup);
using VrdDeleteFinger = int (*)(void* dev, int machine, uint32_t user, int finger);
using VrdRefresh = int (*)(void* dev, int machine);
using VrdCancel = int (*)(void* dev);
using VrdStartEnroll = int (*)(void* dev, uint32_t user, int finger);
using VrdStartIdentify = int (*)(void* dev);
using VrdGetTemplate = int (*)(void* dev, int machine, const char* user, int finger, int* flag, char* templ, int size,
                               int* length);
using VrdSetTemplate = int (*)(void* dev, int machine, const char* user, int finger, int flag, const char* templ);
// Event kinds of vrd_poll_event: 1 finger feature (a = score), 2 enrolment finished (a = result,
// 0 success; b = user; c = finger; d = template length). Returns 1 when an event was taken.
using VrdPollEvent = int (*)(void* dev, int* kind, int* a, int* b, int* c, int* d);

// ---- bulk-table library --------------------------------------------------------------------
using PullConnect = void* (*)(const char* parameters);  // nullptr: no connection
using PullSetDeviceData = int (*)(void* handle, const char* table, const char* data, const char* options); // 0 success
using PullDeleteDeviceData = int (*)(void* handle, const char* table, const char* filter, const char* options);
using PullSetDeviceParam = int (*)(void* handle, const char* parameters);
using PullGetDeviceParam = int (*)(void* handle, char* buffer, int size, const char* items);
using PullControlDevice = int (*)(void* handle, int operation, int p1, int p2, int p3, int p4, const char* options);
using PullDisconnect = void (*)(void* handle);

// ---- USB scanner -----------------------------------------------------------------------------
using VfsCreate = void* (*)();
using VfsDestroy = void (*)(void* scanner);
using VfsSetEngineVersion = int (*)(void* scanner, const char* version); // 1 accepted
using VfsInitEngine = int (*)(void* scanner);                           // 0 ready
using VfsActive = int (*)(void* scanner);                               // 1 attached
using VfsBeginEnroll = int (*)(void* scanner);
using VfsCancelEnroll = int (*)(void* scanner);
using VfsEncodeTemplate = int (*)(void* scanner, int templ, char* text, int size);
// Event kinds: 1 finger touching, 2 enrolment finished (a = 1 success, b = the template's handle).
using VfsPollEvent = int (*)(void* scanner, int* kind, int* a, int* b);

} // extern "C"
