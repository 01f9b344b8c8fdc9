// Placeholder until the runtime objects land.
