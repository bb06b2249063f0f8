*add_spines 5 2 1
d1 none 0 0 10 1
d2 d1 0 0 20 10
*rand_spines 5 2 1 0 1 /library/spine
d3 d2 0 0 30 1
d4 d3 0 0 40 1
*distribute_spines
d5 d4 0 0 50 1
