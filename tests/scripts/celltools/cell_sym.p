*symmetric
soma none 0 0 10 10
a soma 0 0 20 1
b soma 0 10 10 1
