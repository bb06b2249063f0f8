if (1) if (1) if (1) if (1) if (1) if (1) if (1) if (1) if (1) if (1)
echo deep
end; end; end; end; end; end; end; end; end; end
