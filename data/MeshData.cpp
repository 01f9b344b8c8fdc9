// Placeholder until the tables land.
