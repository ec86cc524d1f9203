// Replaced by the multimedia layer.
int vlmSystemPlaceholder() { return 0; }
