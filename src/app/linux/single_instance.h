#pragma once
// One program per configuration file. The first start on a file binds an
// abstract Unix socket named after the user and the file, which goes with
// the process however it ends; a later start on the same file finds the name
// taken, asks the first one to open its configuration dialog and stops. A
// name taken by a process of another user (abstract names have no owner)
// keeps no start from running.
#include <string>

enum class InstanceClaim {
  First,   // this process runs the file; requests of later starts arrive on InstanceRequestFd()
  Second,  // another process runs the file; it was asked to open its dialog when wanted
};

// Claims the configuration file at `path` (resolved to the file it names).
// `askForDialog`: a second start asks the first one to open its dialog.
InstanceClaim ClaimConfigFile(const std::string& path, bool askForDialog);

// The listening socket of the first start, -1 before a claim.
int InstanceRequestFd();

// Takes one waiting request; true when it asks for the dialog.
bool TakeInstanceRequest();

// Gives the claim up (the process ends anyway).
void ReleaseConfigFileClaim();
