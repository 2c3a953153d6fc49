// PLACEHOLDER: replaced by the atlas generator.
int main() { return 0; }
