echo {1 + 2
echo not reached: the error ends this script
