echo before the stray end
end
echo not reached
