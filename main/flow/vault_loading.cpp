// Unloading of the front-end vault.
#include "main/flow/vault_loading.h"

void UnloadFrontEndVault() {}
