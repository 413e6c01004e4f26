// Attribute vaults as start-up reaches them: the front-end vault is unloaded
// again once the start-up no longer needs it. It is not loaded yet (that comes
// with the global loading), so there is nothing to unload.
#pragma once

void UnloadFrontEndVault();
