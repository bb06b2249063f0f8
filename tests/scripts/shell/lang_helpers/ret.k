echo before return
return
echo not reached
