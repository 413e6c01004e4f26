// Resource files as start-up and the frame reach them: the loader's record
// pool and its per-frame service. No resource file is created yet (the global
// loading that creates them comes with the game flow's loading chains), so
// the list stays empty and loading is always complete.
#pragma once

struct ResourceFile {
    const char* mName; // the file name it was created with
};

constexpr int kResourceFileRecords = 80;

void InitResourceLoader(); // the slot pool of 80 records
bool IsResourceLoaderInitialized();
void ServiceResourceLoading(); // completes files one per service, in creation order
bool IsResourceLoadingComplete();
// The listed file of that name (ignoring case), or null.
ResourceFile* FindResourceFile(const char* name);
void UnloadResourceFile(ResourceFile* file);
