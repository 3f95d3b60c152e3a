extern "C" void VTA51(void);

int main() {
    VTA51();
    return 0;
}
