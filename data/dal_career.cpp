// The career ids.
